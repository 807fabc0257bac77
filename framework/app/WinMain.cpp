// The program entry of a Kova GUI exe: the framework's WinMain. Kept in its
// own object file so that test programs, which have main(), never pull it in.
#include "app/WinApp.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}

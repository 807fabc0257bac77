/*
 * Gives the exe's instance handle and the resource module, which is the exe until another is set.
 */
#include "core/Module.h"

namespace {
HINSTANCE g_resource = nullptr;
}

HINSTANCE AfxGetInstanceHandle()
{
    return GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return g_resource ? g_resource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_resource = hInstResource;
}

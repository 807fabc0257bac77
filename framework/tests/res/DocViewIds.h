// Resource ids of the document/view tests.
#define IDR_MAINFRAME 128
#define ID_TEST_TOGGLE 32900
#define ID_TEST_NOBODY 32901
#define IDD_SETTINGS 200
#define IDC_NAME 201
#define IDC_COUNT 202
#define IDC_LIMIT 203
#define IDC_LOUD 204
#define IDC_MODE_A 205
#define IDC_MODE_B 206
#define IDC_MODE_C 207
#define IDC_SKIN 208

// Resource ids of the document/view tests.
#define IDR_MAINFRAME 128
#define ID_TEST_TOGGLE 32900
#define ID_TEST_NOBODY 32901

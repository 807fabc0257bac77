// Resource ids of the property sheet and file dialog tests.
#define IDD_PAGE_GENERAL 300
#define IDD_PAGE_PLAYER 301
#define IDD_SAVE_EXTRA 302
#define IDS_PAGE_GENERAL 310
#define IDC_VOLUME 320
#define IDC_REPEAT 321
#define IDC_TITLE 322
#define IDC_FORMAT_OPTION 3

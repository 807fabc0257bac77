// Resource ids of the GDI and window tests.
#define IDB_SYSCOLOURS8 300
#define IDB_SYSCOLOURS24 301
#define IDR_SHORT_BITMAP 302

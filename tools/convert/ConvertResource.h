// Resource ids of the conversion wizards' pages; the numbers are the design's.
// Controls of one meaning keep one number on every page.
#pragma once

#define IDD_CONVERT_PROGRESS 147
#define IDD_CONVERT 148
#define IDD_MERGE 150
#define IDD_EXTRACT 151
#define IDD_CONVERT_LIST 154
#define IDR_AVI_CONVERT 187

// Shared by the set-up pages.
#define IDC_CONV_OPEN 3
#define IDC_CONV_BROWSE 1012
#define IDC_CONV_TO_GROUP 1024
#define IDC_CONV_FROM_GROUP 1029
#define IDC_CONV_OUTPUT 1034
#define IDC_CONV_SOURCE 1047
#define IDC_CONV_FORMAT 1071
#define IDC_CONV_LIST 1055
#define IDC_CONV_LIST_BAR 1070
#define IDC_CONV_ESTIMATE 1069

// The convert page (148).
#define IDC_CONV_TYPES 5000
#define IDC_CONV_FORMAT_GROUP 1038

// The list page (154).
#define IDC_CONV_LIST_GROUP 1075
#define IDC_CONV_LIST_OUTPUT 1031
#define IDC_CONV_LIST_TYPE 1076

// The progress page (147).
#define IDC_PROG_ELAPSED 1000
#define IDC_PROG_COUNTER 1040
#define IDC_PROG_TARGET 1041
#define IDC_PROG_SOURCE 1042
#define IDC_PROG_BAR 1044
#define IDC_PROG_PAUSE 1046
#define IDC_PROG_STATUS 1048
#define IDC_PROG_FROM 1049
#define IDC_PROG_TO 1050
#define IDC_PROG_ANIMATION 1115
#define IDC_PROG_WAVE 1121

// The extract page (151).
#define IDC_EXT_BEGIN 1052
#define IDC_EXT_BEGIN_GROUP 1053
#define IDC_EXT_BEGIN_TIME 1054
#define IDC_EXT_END_GROUP 1055
#define IDC_EXT_END 1056
#define IDC_EXT_END_TIME 1057
#define IDC_EXT_PREVIEW 1074

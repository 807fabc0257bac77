// Resource ids of the application; the numbers are the design's.
#pragma once

// Save dialog addition: the "&Option" button (id 3) under the standard controls.
#define IDD_SAVE_OPTION 224
#define IDC_FORMAT_OPTION 3

// File-type icons, one per sign: see types/FileTypes.cpp for the rows.
#define IDI_TYPE_FIRST 500
#define IDI_TYPE_LAST 517

// The main window: menu, toolbar, accelerators, icon and document string.
#define IDR_MAINFRAME 128
#define IDB_SPLASH 102
#define IDB_PLAY_MARKS 145
#define IDR_BUSY_AVI 181
#define IDB_WORKSPACE_TABS 190
#define IDB_BAR_BUTTONS 191
#define IDB_LARGE_TOOLBAR 211
#define IDR_FOLDER_TREE_MENU 209
#define IDR_WORKSPACE_MENU 211
#define IDR_TRAY_MENU 212
#define IDR_COOLBAR_MENU 213
#define IDI_PRODUCT 500
#define IDI_TRAY_FIRST 540
#define IDI_TRAY_LAST 543

// Commands of the main window, the tray and the workspace lists.
#define ID_PLAY 32779
#define ID_PAUSE 32780
#define ID_STOP 32781
#define ID_BACKWARD 32782
#define ID_FORWARD 32783
#define ID_RECORD 32784
#define ID_CD_MENU 32785
#define ID_TIP_OF_THE_DAY 32787
#define ID_WEBSITE 32789
#define ID_PROPERTIES 32801
#define ID_REFRESH 32805
#define ID_SORT_NAME 32810
#define ID_SORT_TYPE 32811
#define ID_SORT_SIZE 32812
#define ID_SORT_TIME 32813
#define ID_SORT_ASCEND 32814
#define ID_SORT_DESCEND 32815
#define ID_SHOW_GRID 32837
#define ID_WHOLE_ROW 32838
// The file list's view styles, in the View menu's order, and "Line &up icons".
#define ID_VIEW_SMALL_ICONS 59408
#define ID_VIEW_LARGE_ICONS 59409
#define ID_VIEW_LIST 59410
#define ID_VIEW_DETAILS 59411
#define ID_VIEW_LINE_UP 59412
#define ID_SHOW_PLAYLIST 32840
#define ID_NEW_FOLDER 32842
#define ID_SAVE_LIST 32845
#define ID_INFO 32849
#define ID_ADD_FILES 32850
#define ID_SHUFFLE 32853
#define ID_REPEAT 32854
#define ID_COPY 32855
#define ID_CUT 32856
#define ID_PASTE 32857
#define ID_DELETE 32858
#define ID_SELECT_ALL 32859
#define ID_RESTORE_WINDOW 32860
#define ID_SHOW_EXPLORER 32861
#define ID_SHOW_PLAYER 32862
#define ID_SHOW_TRAY 32863
#define ID_ALWAYS_ON_TOP 32864
#define ID_SAVE_AS 32865
#define ID_COMPRESS 32866
#define ID_MOVE_UP 32904
#define ID_MOVE_DOWN 32905
#define ID_LARGE_TOOLBAR 32906
#define ID_TOOLBAR_TEXT 32907
#define ID_SHOW_TOOLBAR 32909
#define ID_HELP_CONTENT 32911
#define ID_BRING_OUT_PLAYER 32914
#define ID_OPEN_FILES 32915
#define ID_CREDITS 32921
#define ID_EDIT_CD_TEXT 32922
#define ID_SHOW_WIZARD 32923
#define ID_GUIDE 32924
// The CD/DVD menu; the per-drive play and eject items take the ids from
// ID_CD_PLAY_DRIVE and ID_CD_EJECT_DRIVE on, one per drive letter from C:.
#define ID_CD_EJECT 32901
#define ID_CD_PLAY 32903
#define ID_CD_INFO 32916
#define ID_CD_COPY 32917
#define ID_CD_IMAGE 32918
#define ID_CD_BLANK 32919
#define ID_CD_RIP 32920
#define ID_BURN_MUSIC 32925
#define ID_BURN_MP3 32926
#define ID_BURN_DATA 32927
#define ID_MAKE_ISO 32928
#define ID_CD_PLAY_DRIVE 45000
#define ID_CD_EJECT_DRIVE 45100
#define ID_FIND 42900
#define ID_FORMAT_CONVERT 42901
#define ID_RENAME 42902
#define ID_OPTIONS 42904
#define ID_ADD_TO_FAVORITE 42905
#define ID_LANGUAGE 42907
#define ID_MERGE 42911
#define ID_EXTRACT 42912

// Status bar panes.
#define ID_INDICATOR_FILE 57633
#define ID_INDICATOR_MEDIA 57636
#define ID_INDICATOR_LOCATION 57638

// ---- File commands and the find dialog (app/services/filecmds, app/find) ----------
#define IDD_SELECT_DIR 130
#define IDD_TIME_STAMP 142
#define IDD_NEW_DIR 155
#define IDD_FIND_FILES 159
#define IDR_FIND_AVI 180
#define ID_CHANGE_TIME 42903
#define ID_COPY_TO 42908
#define ID_MOVE_TO 42909
#define ID_ADD_TO_BURNING 42910
// Select a directory (130).
#define IDC_SELDIR_TREE 1000
#define IDC_SELDIR_TO_LABEL 1024
#define IDC_SELDIR_OPTION 1025
#define IDC_SELDIR_REPLACE 1026
#define IDC_SELDIR_SKIP 1027
#define IDC_SELDIR_ASK 1028
#define IDC_SELDIR_SOURCE 1030
#define IDC_SELDIR_TARGET 1034
#define IDC_SELDIR_FILE 1083
#define IDC_SELDIR_NEWDIR 3
// New dir (155).
#define IDC_NEWDIR_NAME 1000
#define IDC_NEWDIR_PATH_LABEL 1084
#define IDC_NEWDIR_NAME_LABEL 1085
#define IDC_NEWDIR_PATH 1086
// Change timestamp (142): date and time pickers, old times, labels, groups.
#define IDC_STAMP_CREATE_DATE 1035
#define IDC_STAMP_CREATE_TIME 1036
#define IDC_STAMP_MODIFY_DATE 1038
#define IDC_STAMP_MODIFY_TIME 1039
#define IDC_STAMP_ACCESS_DATE 1041
#define IDC_STAMP_ACCESS_TIME 1042
#define IDC_STAMP_CREATE_OLD 1123
#define IDC_STAMP_MODIFY_OLD 1066
#define IDC_STAMP_ACCESS_OLD 1067
#define IDC_STAMP_CREATE_FROM 1124
#define IDC_STAMP_MODIFY_FROM 1030
#define IDC_STAMP_ACCESS_FROM 1031
#define IDC_STAMP_CREATE_TO 1125
#define IDC_STAMP_MODIFY_TO 1025
#define IDC_STAMP_ACCESS_TO 1026
#define IDC_STAMP_CREATE_GROUP 1037
#define IDC_STAMP_MODIFY_GROUP 1040
#define IDC_STAMP_ACCESS_GROUP 1043
// Find (159).
#define IDC_FIND_FOLDER 1034
#define IDC_FIND_NAME 1040
#define IDC_FIND_TITLE 1041
#define IDC_FIND_ARTIST 1035
#define IDC_FIND_COMMENT 1037
#define IDC_FIND_SIZE 1081
#define IDC_FIND_SIZE_OP 1080
#define IDC_FIND_YEAR 1078
#define IDC_FIND_GENRE 1079
#define IDC_FIND_FROM_DATE 1038
#define IDC_FIND_TO_DATE 1039
#define IDC_FIND_SUBDIRS 1088
#define IDC_FIND_MEDIA_ONLY 1090
#define IDC_FIND_PROGRESS 1091
#define IDC_FIND_CURRENT 1092
#define IDC_FIND_ANIMATION 1115
#define IDC_FIND_BROWSE 1012
#define IDC_FIND_FOLDER_LABEL 1029
#define IDC_FIND_FILE_GROUP 1093
#define IDC_FIND_NAME_LABEL 1083
#define IDC_FIND_FROM_LABEL 1084
#define IDC_FIND_TO_LABEL 1095
#define IDC_FIND_MEDIA_GROUP 1094
#define IDC_FIND_SIZE_LABEL 1052
#define IDC_FIND_TITLE_LABEL 1057
#define IDC_FIND_ARTIST_LABEL 1058
#define IDC_FIND_GENRE_LABEL 1061
#define IDC_FIND_YEAR_LABEL 1060
#define IDC_FIND_COMMENT_LABEL 1056
#define IDC_FIND_PROGRESS_GROUP 1011
// ---- end of the file commands' block ---------------------------------------

// ---- The options sheet, the guide, the language page, the tip of the day and
// the credits (app/options, app/guide, app/tips; their templates in Options.rc).
#define IDB_TIP_BULB 112
#define IDD_TIP 113
#define IDD_LANG_PAGE 136
#define IDD_OPTIONS_EXPLORER 139
#define IDD_OPTIONS_PLAYER 140
#define IDD_OPTIONS_MISC 141
#define IDB_WIZARD_SIDE 196
#define IDD_CREDITS 205
#define IDD_GUIDE 226
#define IDI_GUIDE_CONVERT 545
#define IDI_GUIDE_RECORD 546
#define IDI_GUIDE_MP3 549
#define IDI_GUIDE_RIP 550

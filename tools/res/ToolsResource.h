// Resource ids of the CD/DVD tools; the numbers are the design's.
#pragma once

// The burn-options panel that the copy, image and burn dialogs host.
#define IDD_BURN_OPTIONS 219
#define IDC_BASIC_OPTIONS 1141
#define IDC_ADVANCED_OPTIONS 1018
#define IDC_SPEED_LABEL 1135
#define IDC_SPEED 1142
#define IDC_TYPE_LABEL 1147
#define IDC_TYPE 1146
#define IDC_COPIES_LABEL 1136
#define IDC_COPIES 1144
#define IDC_COPIES_SPIN 1145
#define IDC_TEST_ONLY 1137
#define IDC_TEST_AND_BURN 1138
#define IDC_BURN 1139
#define IDC_CD_TEXT 1140
#define IDC_EJECT 1143

// What every host of the panel has: the progress group, the placeholder the
// panel is put on, and the button that folds the panel away.
#define IDC_HOST_PROGRESS 1092
#define IDC_HOST_PAGE 1150
#define IDC_HOST_OPTION 3

// The CD/DVD operation dialogs. Controls of one meaning keep one number in
// every dialog (the status line, the elapsed time, the progress bar, the
// animation); a few numbers mean another control in another dialog.
#define IDD_CD_INFO 165
#define IDD_BLANK 220
#define IDD_COPY_DISC 218
#define IDD_DISC_IMAGE 222
#define IDD_RIP 229

#define IDC_DISC_STATUS_TEXT 1011
#define IDC_DISC_PROGRESS_BAR 1135
#define IDC_DISC_ELAPSED 1147
#define IDC_DISC_ANIMATION 1115
#define IDC_DISC_DEVICE 1131

// Information (165).
#define IDC_INFO_GROUP 1038
#define IDC_INFO_DEVICE_TEXT 1156
#define IDC_INFO_DISC_TEXT 1157
#define IDC_INFO_TRACKS 1154
#define IDC_INFO_BLANK 1155
#define IDC_INFO_RIP 2
#define IDC_INFO_SCAN 4
#define IDC_INFO_EXIT 3

// Blanking (220).
#define IDC_BLANK_DISC_TEXT 1149
#define IDC_BLANK_QUICK 1146

// Disc copy (218).
#define IDC_COPY_FROM_LABEL 1029
#define IDC_COPY_TO_LABEL 1024
#define IDC_COPY_TARGET 1132
#define IDC_COPY_SOURCE_TEXT 1133
#define IDC_COPY_TARGET_TEXT 1134
#define IDC_COPY_OPTIONS_TEXT 1025
#define IDC_COPY_SECOND_BAR 1151

// Disc image (222).
#define IDC_IMAGE_DISC_TEXT 1133
#define IDC_IMAGE_RAW 1158
#define IDC_IMAGE_CREATE 4
#define IDC_IMAGE_CANCEL 5

// Rip (229).
#define IDC_RIP_SOURCE 1047
#define IDC_RIP_FOLDER_GROUP 1024
#define IDC_RIP_FOLDER 1034
#define IDC_RIP_BROWSE 1012
#define IDC_RIP_PATTERN_GROUP 1031
#define IDC_RIP_PATTERN 1035
#define IDC_RIP_FORMAT_GROUP 1038
#define IDC_RIP_FORMAT 1076
#define IDC_RIP_FORMAT_OPTIONS 1071
#define IDC_RIP_TAG 1176

// Burn (223).
#define IDD_BURN 223
#define IDC_BURN_CANCEL 5
#define IDC_BURN_DEVICE_GROUP 4
#define IDC_BURN_DISC_TEXT 1133
#define IDC_BURN_SECOND_BAR 1151
#define IDC_BURN_OVERVIEW 1013
#define IDC_BURN_PROGRESS_TEXT 1012
#define IDC_BURN_TITLE_GROUP 1153
#define IDC_BURN_TITLE 1001
#define IDC_BURN_ARTIST 1002
#define IDC_BURN_UPC 1003
#define IDC_BURN_ID 1004
#define IDC_BURN_LABEL 1005
#define IDC_BURN_TITLE_TEXT 1057
#define IDC_BURN_ARTIST_TEXT 1058
#define IDC_BURN_UPC_TEXT 1059
#define IDC_BURN_ID_TEXT 1060
#define IDC_BURN_LABEL_TEXT 1061

// Make ISO (227).
#define IDD_MAKE_ISO 227
#define IDC_ISO_LABEL 1001
#define IDC_ISO_LABEL_TEXT 1057

// The animations of the operations: working, then the end once.
#define IDR_AVI_BURN 206
#define IDR_AVI_FAILED 207
#define IDR_AVI_DONE 208
#define IDR_AVI_COPY 209
#define IDR_AVI_BLANK 210
#define IDR_AVI_RIP 211
#define IDR_AVI_IMAGE 212
// The information dialog's device icons.
#define IDI_CD_DRIVE 548
#define IDI_DVD_DRIVE 551

// The output-format dialog (153) and the MP3 format sheet's pages: "Basic
// format" (157) and "ID3 info" (156). The dialog and the first page share
// the numbers of their common controls.
#define IDD_OUTPUT_FORMAT 153
#define IDD_MP3_FORMAT_BASIC 157
#define IDD_MP3_FORMAT_ID3 156

#define IDC_FORMAT_HEADLINE 1083
#define IDC_FORMAT_SIZE 1052
#define IDC_FORMAT_CHANNELS 1053
#define IDC_FORMAT_MONO 1072
#define IDC_FORMAT_STEREO 1074
#define IDC_FORMAT_RATE_GROUP 1054
#define IDC_FORMAT_RATE 1035
#define IDC_FORMAT_MISC 1018

// Output format (153).
#define IDC_FORMAT_BITS 1055
#define IDC_FORMAT_8_BITS 1075
#define IDC_FORMAT_16_BITS 1076
#define IDC_FORMAT_COMMENT_LABEL 1056
#define IDC_FORMAT_COMMENT 1000
#define IDC_FORMAT_TITLE 1057
#define IDC_FORMAT_ARTIST 1058

// MP3 "Basic format" (157): the header flags, the encoder quality.
#define IDC_MP3_CRC 1079
#define IDC_MP3_COPYRIGHT 1080
#define IDC_MP3_ORIGINAL 1081
#define IDC_MP3_EMPHASIS 1082
#define IDC_MP3_QUALITY_GROUP 1126
#define IDC_MP3_QUALITY 1055
#define IDC_MP3_QUALITY_TEXT 1127

// MP3 "ID3 info" (156).
#define IDC_ID3_GROUP 1077
#define IDC_ID3_TITLE_LABEL 1057
#define IDC_ID3_ARTIST_LABEL 1058
#define IDC_ID3_ALBUM_LABEL 1059
#define IDC_ID3_YEAR_LABEL 1060
#define IDC_ID3_GENRE_LABEL 1061
#define IDC_ID3_TRACK_LABEL 1062
#define IDC_ID3_COMMENT_LABEL 1056
#define IDC_ID3_TITLE 1001
#define IDC_ID3_ARTIST 1002
#define IDC_ID3_ALBUM 1003
#define IDC_ID3_TRACK 1004
#define IDC_ID3_YEAR 1078
#define IDC_ID3_GENRE 1079
#define IDC_ID3_COMMENT 1000

// Compress and uncompress (163): one template for both dialogs.
#define IDD_ARCHIVE 163
#define IDC_ARCHIVE_FROM_GROUP 1029
#define IDC_ARCHIVE_LIST 1055
#define IDC_ARCHIVE_LIST_BAR 1070
#define IDC_ARCHIVE_TO_GROUP 1024
#define IDC_ARCHIVE_TARGET 1034
#define IDC_ARCHIVE_BROWSE 1012
#define IDC_ARCHIVE_STATUS 1011
#define IDC_ARCHIVE_PROGRESS 1135

// The recorder (164).
#define IDD_RECORDER 164
#define IDC_REC_FROM_GROUP 1029
#define IDC_REC_MICROPHONE 1056
#define IDC_REC_LINE_IN 1057
#define IDC_REC_CD 1058
#define IDC_REC_FORMAT_GROUP 1038
#define IDC_REC_FORMAT 1071
#define IDC_REC_PLAYING 1063
#define IDC_REC_FIXED_LENGTH 1119
#define IDC_REC_LENGTH 1068
#define IDC_REC_LENGTH_SPIN 1067
#define IDC_REC_PROGRESS_GROUP 1092
#define IDC_REC_ELAPSED 1000
#define IDC_REC_KILOBYTES 1066
#define IDC_REC_KB_LABEL 1064
#define IDC_REC_TIME_LABEL 1065
#define IDC_REC_ANIMATION 1115
#define IDC_REC_VISUALISER 1121
#define IDC_REC_BARS 1122
#define IDC_REC_LINE 1123
#define IDC_REC_VOLUME 1128
#define IDC_REC_OUTPUT 1034
#define IDC_REC_FINISH 3
#define IDC_REC_SAVE 4
// The animation the conversion pages play too (tools/convert/Convert.rc).
#define IDR_AVI_RECORD 187
#define IDI_REC_BARS 544
// The icon the guide shows for conversions (app/res/Resource.h).
#define IDI_REC_LINE 545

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

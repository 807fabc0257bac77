// Resource ids of the application; the numbers are the design's.
#pragma once

// Save dialog addition: the "&Option" button (id 3) under the standard controls.
#define IDD_SAVE_OPTION 224
#define IDC_FORMAT_OPTION 3

// File-type icons, one per sign: see types/FileTypes.cpp for the rows.
#define IDI_TYPE_FIRST 500
#define IDI_TYPE_LAST 517

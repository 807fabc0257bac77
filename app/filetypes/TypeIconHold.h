// Start-up draws the file types' icon lists only once the main window has
// answered: drawing 52 icons is a tenth of a second or more under Wine.
// While held, CKovaApp::BuildFileTypeTable makes the rows and the map from
// icons to images (a row's image is at the row's index), but no lists;
// CKovaApp::BuildTypeIconLists draws them later to the same map.
#pragma once

void KovaHoldTypeIcons(bool hold);

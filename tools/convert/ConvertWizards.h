// The conversion wizards as the application reaches them: Kova.exe installs
// them into the application's tool entries before start-up. Each runs in the
// wizard frame over the application's job list, which the caller filled.
#pragma once

#include "KovaFx.h"

class CWizardDlg;

// "Convert file": type and folder, the list of jobs, the batch.
INT_PTR RunConvertWizard(CWnd* parent);
// "Extract from file": a time range of the first job's source into a file of
// its own (the other jobs are dropped). IDCANCEL without a job.
INT_PTR RunExtractWizard(CWnd* parent);
// "Merge to file": every job's source, in list order, into one file.
// IDCANCEL without a job.
INT_PTR RunMergeWizard(CWnd* parent);

// A page of the wizards by its template (148, 154, 151 or 150) for the wizard
// that hosts it; null for another. The caller deletes it.
CDialog* NewWizardPage(UINT templateId, CWizardDlg* wizard);

// Fills KovaTools() with the progress page and the wizards' pages: the main
// frame's "F&ormat convert ...", "E&xtract ..." and "M&erge ..." run them.
void InstallConvertPages();

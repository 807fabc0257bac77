// The guards every conversion page applies before a batch may run: an output
// must never be one of the sources (in whatever spelling: case, a short name,
// a path through "..", a second link), and no two jobs may write one output.
#pragma once

#include "KovaFx.h"

// A job's path that may be absent, as text.
inline const char* Safe(const char* text) { return text ? text : ""; }

// True when both names lead to one file: their full paths are equal without
// regard to case, or both exist and are one file on one volume.
bool IsSameFile(const char* a, const char* b);

// "path:Error in getting file information!" with the stop icon.
void ShowFileInfoError(const char* path);
// "source=output!": the output would overwrite a source.
void ShowOutputIsSource(const char* source, const char* output);

// The checks of a page's one output file, each failing with its reason shown
// (or the warning of the plug-in host) and the output combo focused:
// a type that can be written (its plug-in loads, it is a type we play);
bool IsWritableOutputType(const char* output, CWnd* combo);
// the path made whole against the reference's folder, its folder made after
// asking, written back into the text and the combo;
bool CompleteOutputPath(CString& output, const char* reference, CWnd* combo);
// not the source itself.
bool IsOutputApart(const char* source, const char* output, CWnd* combo);

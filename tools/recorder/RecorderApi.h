// The multimedia calls of the recorder (wave input and output, the mixer)
// behind one table, so that a test can script a sound card: the input's
// buffers, the mixer's lines and controls. The table starts with the system's
// functions.
#pragma once

#include <windows.h>
#include <mmsystem.h>

struct RecorderApi {
    MMRESULT(WINAPI* waveInOpen)(LPHWAVEIN, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);
    MMRESULT(WINAPI* waveInPrepareHeader)(HWAVEIN, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* waveInUnprepareHeader)(HWAVEIN, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* waveInAddBuffer)(HWAVEIN, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* waveInStart)(HWAVEIN);
    MMRESULT(WINAPI* waveInStop)(HWAVEIN);
    MMRESULT(WINAPI* waveInReset)(HWAVEIN);
    MMRESULT(WINAPI* waveInClose)(HWAVEIN);
    MMRESULT(WINAPI* waveInGetErrorTextA)(MMRESULT, LPSTR, UINT);

    MMRESULT(WINAPI* waveOutOpen)(LPHWAVEOUT, UINT, LPCWAVEFORMATEX, DWORD_PTR, DWORD_PTR, DWORD);
    MMRESULT(WINAPI* waveOutPrepareHeader)(HWAVEOUT, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* waveOutUnprepareHeader)(HWAVEOUT, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* waveOutWrite)(HWAVEOUT, LPWAVEHDR, UINT);
    MMRESULT(WINAPI* waveOutReset)(HWAVEOUT);
    MMRESULT(WINAPI* waveOutClose)(HWAVEOUT);

    UINT(WINAPI* mixerGetNumDevs)();
    MMRESULT(WINAPI* mixerGetID)(HMIXEROBJ, UINT*, DWORD);
    MMRESULT(WINAPI* mixerOpen)(LPHMIXER, UINT, DWORD_PTR, DWORD_PTR, DWORD);
    MMRESULT(WINAPI* mixerClose)(HMIXER);
    MMRESULT(WINAPI* mixerGetDevCapsA)(UINT_PTR, LPMIXERCAPSA, UINT);
    MMRESULT(WINAPI* mixerGetLineInfoA)(HMIXEROBJ, LPMIXERLINEA, DWORD);
    MMRESULT(WINAPI* mixerGetLineControlsA)(HMIXEROBJ, LPMIXERLINECONTROLSA, DWORD);
    MMRESULT(WINAPI* mixerGetControlDetailsA)(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD);
    MMRESULT(WINAPI* mixerSetControlDetails)(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD);
};

// The process's table; a test replaces entries and puts them back.
RecorderApi& RecorderCalls();
// The system's functions.
RecorderApi SystemRecorderCalls();

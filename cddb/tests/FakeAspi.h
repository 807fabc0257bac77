// The script of the fake ASPI library (tests/FakeAspi.cpp), shared with the
// tests that load it.
#pragma once

struct FakeAspiDevice {
    int adapter;
    int target;
    int lun;
    int type;
    int inquiry;  // 0 fails, 1 answers at once, 2 answers later through the event, 3 never
    char vendor[9];
    char product[17];
    char revision[5];
};

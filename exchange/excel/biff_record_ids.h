/*
 * Names the 16-bit record type numbers of BIFF, the record format of Excel 97 workbooks. The
 * writer and the reader compare and emit the same values, and each record header carries its id in
 * its first two bytes.
 */
#pragma once

#include <QtGlobal>

// The ids of the BIFF records this program reads and writes.
enum TBiffRecordId : quint16 {
    rtFormula = 0x0006,
    rtEOF = 0x000A,
    rtDateMode = 0x0022,
    rtFilePass = 0x002F,
    rtFont = 0x0031,
    rtContinue = 0x003C,
    rtWindow1 = 0x003D,
    rtCodePage = 0x0042,
    rtBoundSheet = 0x0085,
    rtMulRK = 0x00BD,
    rtMulBlank = 0x00BE,
    rtRString = 0x00D6,
    rtXF = 0x00E0,
    rtSST = 0x00FC,
    rtLabelSST = 0x00FD,
    rtExtSST = 0x00FF,
    rtDimensions = 0x0200,
    rtBlank = 0x0201,
    rtNumber = 0x0203,
    rtLabel = 0x0204,
    rtBoolErr = 0x0205,
    rtString = 0x0207,
    rtWindow2 = 0x023E,
    rtRK = 0x027E,
    rtStyle = 0x0293,
    rtFormat = 0x041E,
    rtBOF = 0x0809,
};

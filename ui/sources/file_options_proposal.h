#pragma once

class TFileImportHelper;
class TUiHost;

// Proposes the options of a file just chosen from what the file holds. A
// scan that takes a while shows its progress in one line of the message log.
void ProposeFileOptions(TUiHost &aHost, TFileImportHelper &aSource);

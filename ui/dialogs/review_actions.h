#pragma once

// The review of a search's result as the main window starts it: the duplicate
// viewer, the report by similarity and the address search, each on the open
// project (nothing without one).

#include "project/address_dedub_mode.h"

class TMainForm;

// "Dubletten ansehen": every pair, with the pool column when the project has
// both pools, priorities with more than one import, and the phone and e-mail
// columns when those passes ran.
void ShowDuplicateViewer(TMainForm &aMain, TAddressDeDUBMode aAddressMode, bool aPhone, bool aEMail);
// "Dublettenübersicht ansehen".
void ShowSimilarityReport(TMainForm &aMain, TAddressDeDUBMode aAddressMode);
// "Adresse suchen".
void ShowAddressSearch(TMainForm &aMain);

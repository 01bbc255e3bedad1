#pragma once

// The review of a search's result as the main window starts it: the duplicate
// viewer, the report by similarity and the address search, each on the open
// project (nothing without one).

#include "project/address_dedub_mode.h"

class TUiHost;

// "Dubletten ansehen": every pair, with the pool column when the project has
// both pools, priorities with more than one import, and the phone and e-mail
// columns when those passes ran.
void ShowDuplicateViewer(TUiHost &aHost, TAddressDeDUBMode aAddressMode, bool aPhone, bool aEMail);
// "Dublettenübersicht ansehen".
void ShowSimilarityReport(TUiHost &aHost, TAddressDeDUBMode aAddressMode);
// "Adresse suchen".
void ShowAddressSearch(TUiHost &aHost);

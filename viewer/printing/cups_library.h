#pragma once

#include <cups/cups.h>
#include <cups/pwg.h>

// libcups, opened on the first use of a printer. Linked, it maps some thirty
// libraries more (Kerberos, GnuTLS, Avahi and theirs) at every start of the
// application, for the print dialog most sessions never open.
struct TdxCupsLibrary {
  // The functions, or nullptr when libcups cannot be opened: then there are
  // no printers.
  static const TdxCupsLibrary* Get();

  decltype(&cupsGetDests2) GetDests2;
  decltype(&cupsFreeDests) FreeDests;
  decltype(&cupsGetDest) GetDest;
  decltype(&cupsGetOption) GetOption;
  decltype(&cupsCopyDestInfo) CopyDestInfo;
  decltype(&cupsGetDestMediaDefault) GetDestMediaDefault;
  decltype(&cupsFreeDestInfo) FreeDestInfo;
  decltype(&pwgMediaForPWG) MediaForPWG;
  decltype(&pwgMediaForLegacy) MediaForLegacy;
  decltype(&cupsAddOption) AddOption;
  decltype(&cupsPrintFile2) PrintFile2;
  decltype(&cupsFreeOptions) FreeOptions;
  decltype(&cupsLastErrorString) LastErrorString;
  // libcups keeps its server for each thread.
  decltype(&cupsServer) Server;
  decltype(&cupsSetServer) SetServer;
  decltype(&cupsCancelJob2) CancelJob2;
};

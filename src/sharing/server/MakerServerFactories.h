#pragma once
// Hands the application centre its maker server client and news through the
// services record. Call after the record's alerts are set: the news shows
// its advisories through them.

struct AppServices;

void installMakerServerFactories(AppServices& services);

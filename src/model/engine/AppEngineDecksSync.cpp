/*
 * Passes the external sync tempo on to whichever decks exist, and does nothing while sync mode is
 * off or the tempo reads zero.
 */
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"

void AppEngine::syncToXSync() {
    if (!inputXSyncMode_)
        return;
    const float bpm = getXSyncBpm();
    if (bpm == 0.0f)
        return;
    for (const auto& deck : {trackA_, trackB_})
        if (deck)
            deck->syncToBpm(bpm);
}

/*
 * Renders one block into the rig's buffers, so n must not exceed kBlock.
 */
#include "DeckRig.h"

#include "support/RealtimeGuard.h"

namespace deck_test {

void DeckRig::Render(int n) {
    float* out[2] = {l.mpBuffer, r.mpBuffer};
    orbel::test::RealtimeGuard guard;
    deck.Process(out, n);
}

}  // namespace deck_test

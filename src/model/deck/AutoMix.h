#pragma once
// The automatic mix the decks report their position to.
#include "model/automix/AutoMix.h"

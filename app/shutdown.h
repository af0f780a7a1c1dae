// The end of the run: every long-lived object deleted in the reverse order of the start-up.
#pragma once

// Tolerates any subset of the objects; each pointer is cleared as its object goes.
void ShutdownGame();

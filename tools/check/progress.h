// How far a translation is: its texts, how many of them are translated,
// how many wait for review (a reworded text whose old translation stands
// above it), and the retired translations the file keeps.
#pragma once

#include "file_report.h"
#include "library_load.h"

namespace tkcheck {

// Texts and translations as the library holds them (a key given twice is
// one text, with its later translation, and waits for review only when
// that later entry does); reviews and retired entries as the translator's
// tools write them.
CProgress CountProgress(const CLoadedFile& file);

}  // namespace tkcheck

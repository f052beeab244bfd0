#pragma once

namespace cli {

// Loads the picture layer, a module kept out of the program so that scans of other modes start
// without Qt, from PREFIX/lib/fennikin for a program in PREFIX/bin, and makes its photos the
// engine's picture files. std::runtime_error saying why when it cannot be loaded.
void load_picture_layer();

} // namespace cli

#pragma once

// What the picture layer's module offers the program that loads it, by this name.
#define FENNIKIN_PICTURE_LAYER_ENTRY "fennikin_install_picture_layer"

extern "C" {
// Makes Qt's photos the engine's picture files and sends Qt's messages to the log.
using FennikinPictureLayerEntry = void (*)();
void fennikin_install_picture_layer();
}

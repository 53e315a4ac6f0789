#pragma once

namespace brenlow::ComposerTransfer {

// The composer's two device operations. The callers (the composer's Upload and
// Download buttons) have checked that a device is connected and idle.

// Sends the melody alone to the device's melody slot (0x80) with a 500 ms
// response timer. The device answers with a status reply; the status handling
// then sets the upload percentage to 100 (or, when the device refused the
// packet, says that the melody did not reach it) and raises
// MyApp::to().eventUploadComposerHandler, on which the upload flag is cleared 50 ms
// later.
void uploadComposer();

// Asks for the melody stored in the device's melody slot. The one packet of the
// answer is decoded by the animation download (ArtController), which replaces
// the melody unless the device holds none and clears the download flag.
void downloadComposer();

} // namespace brenlow::ComposerTransfer

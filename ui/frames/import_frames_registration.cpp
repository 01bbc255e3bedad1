/*
 * Gives the CSV text stream and the dBase stream factories that build their own option frame type
 * on a parent.
 */
#include "frames/import_frames_registration.h"

#include "csv/cvs_text_stream.h"
#include "dbase/ade_dbase_stream.h"
#include "frames/csv_import_frame.h"
#include "frames/dbase_import_frame.h"
#include "frames/import_frame_handle.h"

void RegisterImportFrames() {
    TCVSTextStream::SetOptionFrameFactory(&CreateImportFrame<TCSVImportFrame>);
    TADEDBASEStream::SetOptionFrameFactory(&CreateImportFrame<TDBaseImportFrame>);
}

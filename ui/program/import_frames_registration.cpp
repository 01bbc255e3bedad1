/*
 * Registers each option frame factory, an instance of CreateImportFrame for the frame type, with
 * its stream class: the CSV frame with the CSV text stream and the dBase frame with the dBase
 * stream.
 */
#include "program/import_frames_registration.h"

#include "csv/cvs_text_stream.h"
#include "dbase/ade_dbase_stream.h"
#include "sources/csv_import_frame.h"
#include "sources/dbase_import_frame.h"
#include "sources/import_frame_handle.h"

void RegisterImportFrames() {
    TCVSTextStream::SetOptionFrameFactory(&CreateImportFrame<TCSVImportFrame>);
    TADEDBASEStream::SetOptionFrameFactory(&CreateImportFrame<TDBaseImportFrame>);
}

/*
 * Defined here, where both owned members' types are complete.
 */
#include "preview/import_helper.h"

#include "streams/descriptor_parser.h"
#include "streams/import_stream.h"

TImportHelper::TImportHelper() = default;

TImportHelper::~TImportHelper() = default;

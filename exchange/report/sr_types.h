#pragma once

// Value types shared by the report model and its PDF renderer. All sizes of the
// model are millimetres.

#include <QFlags>
#include <QtGlobal>

struct TSRMargin {
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;
};

// Text-drawing flags of a cell, handed to the renderer as they are.
enum TTextFormatFlag : unsigned {
    tfBottom = 1u << 0,
    tfCenter = 1u << 1,
    tfEndEllipsis = 1u << 2,
    tfLeft = 1u << 3,
    tfRight = 1u << 4,
    tfSingleLine = 1u << 5,
    tfVerticalCenter = 1u << 6,
    tfWordBreak = 1u << 7,
};
using TTextFormat = QFlags<TTextFormatFlag>;
Q_DECLARE_OPERATORS_FOR_FLAGS(TTextFormat)

enum TFontStyle : unsigned {
    fsBold = 1u << 0,
    fsItalic = 1u << 1,
    fsUnderline = 1u << 2,
    fsStrikeOut = 1u << 3,
};
using TFontStyles = QFlags<TFontStyle>;
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// A colour as $BBGGRR: red in the low byte.
using TColor = quint32;
inline constexpr TColor clBlack = 0x000000;

enum TRenderTableOption : unsigned {
    rtoHeader = 1u << 0,
    rtoBorder = 1u << 1, // accepted, draws nothing
};
using TRenderTableOptions = QFlags<TRenderTableOption>;
Q_DECLARE_OPERATORS_FOR_FLAGS(TRenderTableOptions)

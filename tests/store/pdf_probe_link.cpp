// The PDF readers of the exchange tests, built once more for the store's
// tests: the match protocol is checked with the same tools as the renderer.
#include "../exchange/pdf_probe.cpp"

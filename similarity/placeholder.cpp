// Placeholder until the library sources land.

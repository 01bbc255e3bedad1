#pragma once

// The program's own web site: the welcome page links to it and every match
// protocol names it in its footer, so readers of both find the same place.
inline constexpr char cMakerWebSite[] = "https://vetak-linux.example.org/";

#pragma once
// Identifiers of the resources built into kesmar-console.exe (Win32Icon.rc).

// The product's icon, drawn at build time from packaging/tovrin-kesmar.svg.
// The first icon of the program, so the shell shows it for the .exe too.
#define IDI_TOVRIN_KESMAR 1

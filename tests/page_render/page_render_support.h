#pragma once
// Renders the pages of a laid-out song to PNG images and to a PDF file through the
// program's page drawing.
#include <string>
#include <vector>

#include "model/page_drawing.h"

// Writes stem-1.png, stem-2.png, ... at dpi; returns the paths written (empty on failure).
std::vector<std::string> RenderPagesToPng(const PageRenderSource& source, const std::string& stem, int dpi);
// One PDF page per song page; false when the file could not be written.
bool RenderPagesToPdf(const PageRenderSource& source, const std::string& path, int dpi = 600);

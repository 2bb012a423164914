#pragma once

// The row an output moves to at a scan step: the next one, back to the first
// after the last row or past the scan limit.
int nextScanRow(int row, int limit);

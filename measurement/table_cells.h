#pragma once
// A text table's rows read below its header: each time column's times in
// minutes after the end of loading, the ends, the counts (a GMC row's seconds
// summed) and the live times; then how the rows become intervals, with the
// notes that say so, and the columns as the reading names them.

#include "measurement/logged_rows.h"
#include "measurement/table_layout.h"

#include <vector>

namespace velkora {

// The rows of `lines` below `header`, in the columns of `layout`, into
// `logged` (its rows, how they are read as intervals, the columns' names);
// `quotedCommas` where a comma-separated file quotes its decimal commas.
void readTableRows(LoggedRows& logged, const std::vector<TextLine>& lines, const TableHeader& header,
                   const TableLayout& layout, const MeasurementReadOptions& options, bool quotedCommas);

} // namespace velkora

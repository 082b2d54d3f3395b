// Where the findings of a start point's tasks come from when a run does not
// search them itself: a merge of parts (--merge) reads them from the part
// files, in the run's task order.
#ifndef NETCYCLES_FINDINGS_SOURCE_H
#define NETCYCLES_FINDINGS_SOURCE_H

#include <vector>

#include "netcycles/task_findings.h"

class findings_source {
 public:
  virtual ~findings_source() = default;
  // The findings of the tasks of start point s, one entry a task, in task
  // order. Called for the start points in ascending order, once each.
  virtual void fill(int s, std::vector<task_findings>& findings) = 0;
};

// The source of the run's findings; nullptr while the run searches.
extern findings_source* FINDINGS_SOURCE;

#endif

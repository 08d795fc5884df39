// SPDX-License-Identifier: MIT
#include "lumora/jobs/StandardJobs.h"

#include "lumora/jobs/ExifReport.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Sorter.h"

void RegisterStandardJobs(TJobRunner& runner) {
    runner.SetJobFunction(JobKind::Sort, [](const JobRequest& request, TJobContext& context) {
        return SortImages(*request.Sort(), context);
    });
    runner.SetJobFunction(JobKind::ExifExport, [](const JobRequest& request, TJobContext& context) {
        return RunExifExport(*request.ExifExport(), context);
    });
}

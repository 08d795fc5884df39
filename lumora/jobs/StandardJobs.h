// SPDX-License-Identifier: MIT
#pragma once

class TJobRunner;

/// Gives the runner the engine of every job kind; the window and the command line call this once, so
/// both run the same engines.
void RegisterStandardJobs(TJobRunner& runner);

/*
 * Numbers come from the player's `jobs_begun` note, which only grows here, so a number that `end`
 * took off is not given out again.
 */
#include "sandbox/rules/CityJobs.h"

namespace veldrane::sandbox::CityJobs {

void begin(Call& call, Value job) {
    Value notes = call.player.notes();
    const std::int64_t id = notes["jobs_begun"].integer64() + 1;
    notes.set("jobs_begun", id);
    job.set("job_id", id);
}

Value idOf(Call& call, Value job) {
    if (!job["job_id"].truthy())
        begin(call, job);
    return job["job_id"];
}

void end(Value job) {
    job.set("job_id", {});
}

} // namespace veldrane::sandbox::CityJobs

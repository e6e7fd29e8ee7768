#pragma once
// The pid of a process that has ended and been reaped: what a killed run
// leaves in the names of its temporary files, for the tests that check that
// only a dead process's leftovers are removed.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korva::test {

inline pid_t DeadPid()
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

} // namespace korva::test

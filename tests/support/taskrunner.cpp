/*
 * Turns a task's stored exception into user text through describeError.
 */
#include "support/taskrunner.h"

#include "records/dataserviceerror.h"

QString describeTaskError(const std::exception_ptr &error)
{
    return describeError(error);
}

#pragma once
// Every file of the binding layer includes Python through here.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#pragma once

// The words and quotes of SQL are the lexer's.
#include "SQLLexer.h"

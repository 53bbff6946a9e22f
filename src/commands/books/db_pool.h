// The book file index's connection pool (managed state, argument `db` of the book commands).
#pragma once

namespace qm {
class DbPool;
}

/*
 * Holds the SQL text for the tables and the column list for reading levels. Nothing is executed
 * here; the caller runs the statements in the order given.
 */
#include "Schema.h"

namespace server {

// Leaves out like_score, win_rate and recommended_at, which stay in the table. Code that reads
// these columns by position depends on this order.
const char* const kLevelColumns =
    "id, player_id, player_name, content, like_count, feedback_count, challenge_count, win_count, "
    "created_at, approved, deleted, removed";

// idColumn is pasted in after the name id, so it must hold the type and make id a key, as the
// REFERENCES clauses need.
std::vector<std::string> SchemaStatements(const std::string& idColumn) {
  // Tables come before those that refer to them and before their indexes. IF NOT EXISTS makes a
  // repeated run harmless, but it also means that a column added here does not reach a table that
  // already exists. social_id may be null for many players, since UNIQUE does not compare nulls.
  // The CHECK refuses a win that is counted ahead of its play. Indexes that begin with approved
  // and deleted let a query that fixes both read rows in order of the third column.
  return {
      "CREATE TABLE IF NOT EXISTS players ("
      " id " + idColumn + ","
      " device_id TEXT NOT NULL UNIQUE,"
      " social_id TEXT UNIQUE,"
      " name TEXT NOT NULL DEFAULT '',"
      " created_at BIGINT NOT NULL)",
      // Tokens are kept as their SHA-256 only.
      "CREATE TABLE IF NOT EXISTS sessions ("
      " token_hash TEXT PRIMARY KEY,"
      " player_id BIGINT NOT NULL REFERENCES players(id),"
      " secret TEXT NOT NULL,"
      " last_used BIGINT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS sessions_last_used ON sessions(last_used)",
      // like_score and win_rate are kept current on every count (Scores.h).
      "CREATE TABLE IF NOT EXISTS levels ("
      " id " + idColumn + ","
      " player_id BIGINT NOT NULL REFERENCES players(id),"
      " player_name TEXT NOT NULL,"
      " content TEXT NOT NULL,"
      " like_count BIGINT NOT NULL DEFAULT 0,"
      " feedback_count BIGINT NOT NULL DEFAULT 0,"
      " challenge_count BIGINT NOT NULL DEFAULT 0,"
      " win_count BIGINT NOT NULL DEFAULT 0,"
      " like_score DOUBLE PRECISION NOT NULL DEFAULT 0,"
      " win_rate DOUBLE PRECISION NOT NULL DEFAULT 0,"
      " created_at BIGINT NOT NULL,"
      " recommended_at BIGINT,"
      " approved INTEGER NOT NULL DEFAULT 0,"
      " deleted INTEGER NOT NULL DEFAULT 0,"
      " removed INTEGER NOT NULL DEFAULT 0,"
      " CHECK (win_count <= challenge_count))",
      "CREATE INDEX IF NOT EXISTS levels_newest ON levels(approved, deleted, created_at)",
      "CREATE INDEX IF NOT EXISTS levels_recommend ON levels(approved, deleted, recommended_at)",
      "CREATE INDEX IF NOT EXISTS levels_like ON levels(approved, deleted, like_score)",
      "CREATE INDEX IF NOT EXISTS levels_played ON levels(approved, deleted, challenge_count)",
      "CREATE INDEX IF NOT EXISTS levels_win_rate ON levels(approved, deleted, win_rate)",
      "CREATE INDEX IF NOT EXISTS levels_author ON levels(player_id, created_at)",
  };
}

}  // namespace server

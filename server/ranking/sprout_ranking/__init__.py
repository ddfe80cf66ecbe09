"""The ranking service of Sprout: players, scores and ranks of the ranking events, kept in Redis sorted sets."""

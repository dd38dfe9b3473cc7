-- Core tables every account set carries: parameters, identifier counters, periods.
-- Portable subset: INTEGER, VARCHAR(n), NUMERIC(18,6), DATE, TIMESTAMP, TEXT, BLOB (BYTEA on PostgreSQL).

CREATE TABLE tblSystemInfo (
    fTypeId INTEGER NOT NULL PRIMARY KEY,
    fName VARCHAR(200),
    fValue VARCHAR(200),
    fDescription TEXT
);

CREATE TABLE tblMaxNum (
    ftablename VARCHAR(50) NOT NULL,
    fmaxnum INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX ux_tblMaxNum_name ON tblMaxNum (lower(ftablename));

CREATE TABLE tblPeriod (
    fYear INTEGER,
    fPeriod INTEGER,
    fStartDate DATE,
    fEndDate DATE,
    fTypeId INTEGER
);
CREATE INDEX ix_tblPeriod_dates ON tblPeriod (fTypeId, fStartDate, fEndDate);
CREATE INDEX ix_tblPeriod_yp ON tblPeriod (fTypeId, fYear, fPeriod);

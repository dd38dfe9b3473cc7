-- The company's own data: a single row, rewritten whole by the parameters window.

CREATE TABLE tblStockInfo (
    fOrgName VARCHAR(200),
    fAddress VARCHAR(255),
    fPhone VARCHAR(50),
    fLinker VARCHAR(50),
    fPost VARCHAR(50),
    fEmail VARCHAR(50)
);

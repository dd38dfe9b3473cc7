-- Print templates of the report engine, each stored whole as the bytes of one template file.
-- One row per key: a store deletes the key's rows and inserts one row in a transaction, and the
-- unique index makes a concurrent second store fail instead of leaving two rows.

-- Bill templates by bill kind; key 1000 is the stock ledger.
CREATE TABLE tblBillPrint (
    fTypeId INTEGER NOT NULL,
    -- name offered when the template is exported; never used as a path
    fFileName VARCHAR(100),
    -- view the template prints from (checked against the known bill views)
    fViewName VARCHAR(50),
    fcontent BLOB
);
CREATE UNIQUE INDEX ux_tblBillPrint_kind ON tblBillPrint (fTypeId);

-- Report templates by report id.
CREATE TABLE tblReportPrint (
    finterid INTEGER NOT NULL,
    fFileName VARCHAR(100),
    fReportName VARCHAR(100),
    fcontent BLOB
);
CREATE UNIQUE INDEX ux_tblReportPrint_id ON tblReportPrint (finterid);

-- Raw-material report templates by report id.
CREATE TABLE tblReportPrintYCL (
    finterid INTEGER NOT NULL,
    fFileName VARCHAR(100),
    fReportName VARCHAR(100),
    fcontent BLOB
);
CREATE UNIQUE INDEX ux_tblReportPrintYCL_id ON tblReportPrintYCL (finterid);

-- Margins (twips) and orientation of the report libraries' grid printing, per report id.
CREATE TABLE tblPrintInfo (
    ftypeid INTEGER NOT NULL,
    fleft INTEGER DEFAULT 0,
    fright INTEGER DEFAULT 0,
    ftop INTEGER DEFAULT 0,
    fbottom INTEGER DEFAULT 0,
    fOrientation INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX ux_tblPrintInfo_id ON tblPrintInfo (ftypeid);

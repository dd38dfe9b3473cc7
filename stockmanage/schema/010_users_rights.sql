-- Users, groups, memberships, the rights tree and its grants, and the
-- per-user column and query settings that administrators keep.

CREATE TABLE tblUser (
    fuserid INTEGER NOT NULL PRIMARY KEY,
    fusername VARCHAR(50) NOT NULL,
    -- salted slow hash (crypto_pwhash_str), empty = no password yet
    fpassword VARCHAR(255) DEFAULT '',
    fusertype INTEGER NOT NULL DEFAULT 0,
    fmemory TEXT,
    fdeleted INTEGER DEFAULT 0,
    -- bill visibility: 1 all, 2 group, 3 own
    fType INTEGER DEFAULT 1,
    -- item restriction: 0 all, 1 finished goods, 2 raw material
    fitemtype INTEGER DEFAULT 0
);
-- login looks the user up by name, and two rows of one name would be ambiguous
CREATE UNIQUE INDEX ux_tblUser_name ON tblUser (fusername);

CREATE TABLE tblUserGroup (
    fGroupId INTEGER NOT NULL PRIMARY KEY,
    fGroupName VARCHAR(200) NOT NULL,
    fmemory TEXT
);
CREATE UNIQUE INDEX ux_tblUserGroup_name ON tblUserGroup (fGroupName);

CREATE TABLE tblUserGroupRelation (
    fUserId INTEGER NOT NULL,
    fGroupId INTEGER NOT NULL
);
CREATE UNIQUE INDEX ux_tblUserGroupRelation ON tblUserGroupRelation (fUserId, fGroupId);
CREATE INDEX ix_tblUserGroupRelation_group ON tblUserGroupRelation (fGroupId);

-- Two-level tree: groups (fisDetail 0) and rights (fisDetail 1, fParentId = group).
-- User-defined reports add their rights under group 6000 as 6000 + report number.
CREATE TABLE tblSystemPrivillenge (
    fitemid INTEGER NOT NULL PRIMARY KEY,
    fNumber VARCHAR(60) NOT NULL,
    fName VARCHAR(60),
    fisDetail INTEGER NOT NULL DEFAULT 1,
    fParentId INTEGER NOT NULL DEFAULT 0
);
-- the rights check finds a right by its code
CREATE UNIQUE INDEX ux_tblSystemPrivillenge_number ON tblSystemPrivillenge (fNumber);
CREATE INDEX ix_tblSystemPrivillenge_parent ON tblSystemPrivillenge (fisDetail, fParentId);

CREATE TABLE tblUserPrivillenge (
    fuserid INTEGER NOT NULL,
    fPrivillengeId INTEGER NOT NULL
);
CREATE UNIQUE INDEX ux_tblUserPrivillenge ON tblUserPrivillenge (fuserid, fPrivillengeId);

-- fuserid holds the group's fGroupId
CREATE TABLE tblGroupPrivillenge (
    fuserid INTEGER NOT NULL,
    fPrivillengeId INTEGER NOT NULL
);
CREATE UNIQUE INDEX ux_tblGroupPrivillenge ON tblGroupPrivillenge (fuserid, fPrivillengeId);
CREATE INDEX ix_tblGroupPrivillenge_right ON tblGroupPrivillenge (fPrivillengeId);

-- One row per column hidden from a user: fBillTypeId 1 line grid, 2 result list.
-- No unique key: a layout may carry one field name twice in a list.
CREATE TABLE tblEntryVisible (
    fUserId INTEGER NOT NULL,
    fTypeId INTEGER NOT NULL,
    fBillTypeId INTEGER NOT NULL,
    fFieldName VARCHAR(100) NOT NULL
);
CREATE INDEX ix_tblEntryVisible_user ON tblEntryVisible (fUserId, fTypeId, fBillTypeId);

-- Fixed query condition, at most one per user and bill kind.
CREATE TABLE tblFindSeek (
    fTypeId INTEGER NOT NULL,
    fUserId INTEGER NOT NULL,
    fSQL TEXT
);
CREATE UNIQUE INDEX ux_tblFindSeek ON tblFindSeek (fUserId, fTypeId);
